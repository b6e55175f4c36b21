#include "BrowserLoader.h"
