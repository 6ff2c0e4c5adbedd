#pragma once

// Every word the program shows is Russian, and so are Qt's own dialogs (their
// translations are loaded at start). Sizes, dates and numbers that Qt formats in
// them (the file dialog's size and date columns) follow Qt's system locale,
// which Qt reads from the environment once, the first time it is asked.
// Called before the application object exists, this has Qt read it as Russian:
// it names ru_RU.UTF-8 for LC_NUMERIC, LC_TIME and LC_MESSAGES (LC_ALL aside)
// just for that first reading, then puts the environment back exactly as it
// was. So the C library, which the application object sets up from the
// environment afterwards, keeps the user's locale: a locale it does not have
// (ru_RU.UTF-8 is often not generated) would throw it back to plain ASCII, and
// with it the window titles it encodes for older window managers.
void useRussianFormats();
