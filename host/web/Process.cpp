// host/web/Process.cpp -- no second program in a page: the page itself takes stories dropped on it.
#include "host/Process.h"

namespace Host {

bool StartProgramAgain(const std::vector<std::string>&, std::string& error) {
  error = "the page opens stories itself";
  return false;
}

}  // namespace Host
