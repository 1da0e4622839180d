// Bytes built into the program: the two help pages (GBK, CR LF) and the
// window icon served as favicon.ico.
#pragma once

#include <string>

std::string apiHelpPage();
std::string instructionHelpPage();
std::string appIconFile();
