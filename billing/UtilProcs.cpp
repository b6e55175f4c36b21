#include "UtilProcs.h"
