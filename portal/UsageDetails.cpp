#include "UsageDetails.h"
