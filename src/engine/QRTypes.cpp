#include "engine/QRTypes.h"
