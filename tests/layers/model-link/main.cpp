// A program that uses the application model and nothing above it; its needed libraries show
// what the model library drags in.
#include "app/model/Localizer.h"

int main() {
    qm::Localizer localizer({"en"}, std::map<std::string, qm::StringTable>{}, std::nullopt);
    return localizer.text(qm::LocalizedMessage::verbatim("probe")).empty() ? 1 : 0;
}
