#pragma once
// `vesta-tables plan` and `vesta-tables unplan`: a medication planned once becomes its intake
// rows in TakeMedicines.dat, each with its reminder, or a plan's intakes from a day on are
// withdrawn with their reminders; both in one table write under the device's table lock
// (device/reminders/PlanBatch.h). Each returns the command's exit status.

int RunPlanCommand(int argc, char** argv);
int RunUnplanCommand(int argc, char** argv);
