#include "PageDispatch.h"
