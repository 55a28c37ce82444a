#pragma once

namespace zarvel {

// Builds the list of rivals to beat in the coming run (on the resources object); the main
// page asks for it at every reset.
class RivalListSource {
public:
    virtual ~RivalListSource() = default;
    virtual void CallStart() = 0;
};

}  // namespace zarvel
