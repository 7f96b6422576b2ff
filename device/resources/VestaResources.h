#pragma once
// The handheld program's resources, handed to the framework at start-up.

#include "platform/framework/qt/Resources.h"

const handheld::ResourceSet& VestaResources();

// The folder that holds the program's pictures and icons.
const char* VestaImageFolder();
