// CEAppMgr.exe: stand-in for the desktop's device application manager.

#include <iostream>
#include <string>
#include <vector>

#include "platform/appmgr/AppManager.h"

int main(int argc, char** argv) {
    return appmgr::RunAppManager(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
