#include "AppInstances.h"
