#pragma once
// Inside the framework: the automation channel. When HANDHELD_SCRIPT names a file, its lines
// run one by one, each after the event loop is idle (see docs/AUTOMATION.md).

namespace handheld {
void StartAutomationFromEnvironment();
}  // namespace handheld
