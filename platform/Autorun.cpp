#include "Autorun.h"
