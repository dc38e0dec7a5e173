// The moc of the activation signal is compiled with this file.
#include "app/screens/AppActivation.h"
