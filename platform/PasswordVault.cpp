#include "PasswordVault.h"
