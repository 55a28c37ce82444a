#pragma once

namespace zarvel {

// The race result screen's backdrop: the opponent panel colours it for a win or a loss
// without knowing how it is drawn.
class ResultBackdrop {
public:
    virtual ~ResultBackdrop() = default;
    virtual void SetColor(bool winStatus) = 0;
};

}  // namespace zarvel
