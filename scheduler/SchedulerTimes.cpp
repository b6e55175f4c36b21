#include "SchedulerTimes.h"
