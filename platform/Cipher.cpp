#include "Cipher.h"
