#include "DemoPortal.h"
