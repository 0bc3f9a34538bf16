#pragma once
#include <optional>
#include <string>

namespace apex {

enum class GameMode { Classics = 0, LimitTime = 1, WeedOut = 2, Exam = 3 };
enum class CarLevel { C = 0, B = 1, A = 2, S = 3, SS = 4, SSS = 5 };

// "C".."SSS"; none for any other text (letter case counts).
std::optional<CarLevel> ParseCarLevel(const std::string& name);
const char* CarLevelName(CarLevel level);

}  // namespace apex
