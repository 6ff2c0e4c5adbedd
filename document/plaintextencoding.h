#pragma once

// How a plain file's bytes are read: the program's own files are
// Windows-1251 always; a dictionary is read in the encoding its bytes show
// (DetectingTextDecoder).
enum class PlainTextEncoding { Windows1251, FromContent };
