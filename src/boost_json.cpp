// Boost.JSON's header-only form, compiled once, where Boost comes without its JSON library.
#include <boost/json/src.hpp>
