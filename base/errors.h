#pragma once
#include "platform/exception.h"

namespace plotvane {

class EZelvoError : public Exception { using Exception::Exception; };
// What the chart raises, with the messages its operations give.
class EZelvoPlotvaneError : public EZelvoError { using EZelvoError::EZelvoError; };

}  // namespace plotvane
