// The engine's settings words and their defaults.
#include "engine/settings/settings.h"

EngineSettingsType EngineSettings;

void ResetEngineSettings() { EngineSettings = EngineSettingsType{}; }
