#include "lineendnormalizer.h"
