// The readers' object files on the host: whole files read through the host services, and the
// environment of the process.
#pragma once

// Fills ObjectFiles (symbols/readers/object_file.h).
void InstallObjectFileServices();
