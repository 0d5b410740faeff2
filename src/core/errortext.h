#pragma once

#include <QString>
#include <exception>

// The text form of a caught exception, whatever was thrown.
QString describeException(std::exception_ptr error);
