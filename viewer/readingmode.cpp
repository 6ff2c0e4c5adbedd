#include "readingmode.h"
