// The register commands R, STAT, NDP, CPR, the extra-register command of token 0xDA, the
// "_NAME=expression" lines, and the calculator H.
#pragma once

void RegisterCommand();       // R [name]
void StatusCommand();         // STAT [name]
void CoprocessorCommand();    // NDP
void ExtraRegisterCommand();  // token 0xDA
void CprCommand();            // CPR: not supported
void CalculatorCommand();     // H value[,value]
// A line "_NAME=expression": true when NAME is a register (the assignment was done, or its
// failure reported); false when no register has that name.
bool AssignRegisterLine(const char* line);

void InstallRegisterCommands();
