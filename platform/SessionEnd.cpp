#include "SessionEnd.h"
