#pragma once
// The version of the HTML filter pipeline library (`Zunafel::Pipeline::VERSION`).

namespace Zunafel {
inline constexpr const char* kPipelineVersion = "0.4.2";
}
