#include "catalogue/launch_close.h"

#include "catalogue/emulator_kind.h"

void launchSelectedInstance(const std::string& name, const std::string& package) {
    const ProductSnapshot state = productState().snapshot();
    if (const ProductOps* product = selectedProduct(state)) product->launch(state, name, package);
}

bool closeInstance(const std::string& name) {
    const ProductSnapshot state = productState().snapshot();
    const ProductOps* product = selectedProduct(state);
    return product && product->close(state, name);
}
