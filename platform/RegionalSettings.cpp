#include "RegionalSettings.h"
