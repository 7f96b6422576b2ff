#pragma once
// What the reminder service does around each document load's reminder check:
//
// - Before it: when the notification store was found damaged and made anew, every visit and
//   intake that has a reminder whose moment is still ahead gets it scheduled again (the
//   tables hold the moment and the lead time), and the store is then marked done. Without
//   this the check would find nothing pending and clear every flag.
// - After it: a reminder of this program that no visit or intake with a reminder claims any
//   more is withdrawn. A crash between scheduling a new reminder and writing its row, or
//   between writing a row and withdrawing its former reminder, leaves such an orphan. Only
//   this program's visit and intake reminders are looked at, only when any is pending, and
//   only when the load held the device's table lock (so that no other writer was halfway
//   through a change).

// Installs the steps into the store's load (ReminderCheck.h). Called once at start-up.
void InstallReminderRecovery();
