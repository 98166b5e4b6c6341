#include "media_layer.h"

#include <clocale>

void initialiseMediaLayer() {
    // The engine parses numbers in the C locale and refuses to start in any other; the toolkit
    // set the user's locale when the application object was made.
    std::setlocale(LC_NUMERIC, "C");
}
