// Without Cairo the library has no vector documents; with it, platform/cairo/ supplies them.
#include "platform/vector_device.h"

#ifndef PLOTVANE_HAVE_CAIRO
namespace plotvane {

bool VectorDocumentsAvailable() { return false; }

std::unique_ptr<TVectorDocument> CreateVectorDocument(TVectorFormat, const std::string&, double, double, double) {
    throw EVectorError("this build of Plotvane has no Cairo: it writes PNG pictures at the screen's resolution only");
}

}  // namespace plotvane
#endif
