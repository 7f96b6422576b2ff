// The handheld program: the one application object and the platform's entry point.
#include "device/shell/VestaApp.h"

CVestaApp theApp;

int main(int argc, char** argv) { return handheld::AfxWinMain(argc, argv); }
