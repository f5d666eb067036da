// The class, interface and library identifiers the generated header declares,
// defined once here.
#include <initguid.h>

#include "StandInHost.h"
