#include "engine/model/QRTypes.h"
