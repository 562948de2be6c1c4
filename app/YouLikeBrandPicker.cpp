/*
 * Gives the subscription editor a maker for its brand picker. Each call builds a car picker in its
 * subscription mode and turns the models it reports into the editor's own PickedBrand and
 * PickedSeries before passing them to the editor's callback.
 */
#include "app/YouLikeBrandPicker.h"

#include "discovery/YouLikeFilterViewController.h"
#include "valuation/CarValuationSelectCarModelController.h"
#include "valuation/KDMCarValuationCarModel.h"
#include "valuation/KDMCarValuationCarSerialModel.h"

namespace app {

void installYouLikeBrandPicker() {
  YouLikeFilterViewController::setBrandPickerMaker([](YouLikeFilterViewController::PickerChoice choice) {
    auto picker = std::make_shared<CarValuationSelectCarModelController>();
    picker->setIsGuessYoulike(true);
    picker->setGuessYoulikeCarBlock([choice](const std::shared_ptr<KDMCarValuationCarModel>& brand,
                                             const std::shared_ptr<KDMCarValuationCarSerialModel>& series) {
      std::optional<YouLikeFilterViewController::PickedBrand> pickedBrand;
      std::optional<YouLikeFilterViewController::PickedSeries> pickedSeries;
      if (brand) pickedBrand = YouLikeFilterViewController::PickedBrand{brand->modelid.value_or(""), brand->modelname.value_or("")};
      // A series counts only together with its brand: a series reported alone reaches the editor
      // as no choice at all. Missing ids and names become empty texts.
      if (brand && series) {
        pickedSeries = YouLikeFilterViewController::PickedSeries{series->carmodelid.value_or(""), series->serialname.value_or("")};
      }
      if (choice) choice(pickedBrand, pickedSeries);
    });
    return std::static_pointer_cast<platform::ViewController>(picker);
  });
}

}  // namespace app
