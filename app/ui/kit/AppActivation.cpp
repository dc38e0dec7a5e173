// The moc of the activation signal is compiled with this file.
#include "app/ui/kit/AppActivation.h"
