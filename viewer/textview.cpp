// Placeholder until the view lands.
#include "textview.h"
