#include "SettingsStorage.h"
