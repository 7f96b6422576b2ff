#pragma once
// Which edition this program was built as. The standard edition offers the commands of the
// handheld's own edition (the diary's commands shown but greyed); the full edition offers
// every command and the three diary picture buttons. Chosen at build time with
// -DHERONWAY_EDITION=standard|full; nothing else differs between the two.

// True in the full edition.
bool IsFullEdition();
