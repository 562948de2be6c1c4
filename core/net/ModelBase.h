#pragma once
// Base of the server models: each model lists its fields once (name -> member) and the mapper
// here fills them from a decoded JSON dictionary, makes arrays of models and writes a model
// back into a dictionary for storage.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Json.h"

namespace app {

class KDMNetworkModelBase;

// The field table of one model class. A derived model starts from a copy of its parent's
// table; a name added again replaces the parent's entry.
//
//   const ModelFields& fields() const override {
//     static const ModelFields table = ModelFields(Parent::fields())
//         .text("price", &CarModel::price)
//         .models("photos", &CarModel::photos);
//     return table;
//   }
class ModelFields {
 public:
  ModelFields() = default;

  // A text member. A text or a number (as its text, platform::numberText) sets it; null, a
  // missing key or a value of another kind (array, dictionary) leave it as it is.
  template <class M>
  ModelFields& text(std::string name, std::optional<std::string> M::*member);
  // A nested model: a dictionary becomes a new N filled by reflection; anything else leaves it.
  template <class M, class N>
  ModelFields& model(std::string name, std::shared_ptr<N> M::*member);
  // An array of models: an array becomes one E per dictionary element (other elements are
  // dropped); anything else leaves it.
  template <class M, class E>
  ModelFields& models(std::string name, std::vector<std::shared_ptr<E>> M::*member);
  // The same for an array that may be unset: an array in the source sets it (an empty one too);
  // written back only when set, so a stored record holds no "[]" for an array it never had.
  template <class M, class E>
  ModelFields& models(std::string name, std::optional<std::vector<std::shared_ptr<E>>> M::*member);

  std::vector<std::string> names() const;

 private:
  friend class KDMNetworkModelBase;
  struct Field {
    std::string name;
    std::function<void(KDMNetworkModelBase&, const platform::Json&)> fill;  // non-null value
    std::function<std::optional<platform::Json>(const KDMNetworkModelBase&)> read;
  };
  void add(Field field);
  template <class M>
  static M* as(KDMNetworkModelBase& model);
  template <class M>
  static const M* as(const KDMNetworkModelBase& model);
  template <class E>
  static platform::Json dictionariesOf(const std::vector<std::shared_ptr<E>>& elements);
  // The array of a plain member, or of an optional one when it is set (else null).
  template <class E>
  static const std::vector<std::shared_ptr<E>>* presentArray(const std::vector<std::shared_ptr<E>>& a) { return &a; }
  template <class E>
  static const std::vector<std::shared_ptr<E>>* presentArray(const std::optional<std::vector<std::shared_ptr<E>>>& a) {
    return a ? &*a : nullptr;
  }
  // Both forms of models(): A is the member's type.
  template <class M, class E, class A>
  ModelFields& modelArray(std::string name, A M::*member);

  std::vector<Field> fields_;
};

class KDMNetworkModelBase {
 public:
  KDMNetworkModelBase() = default;
  // The plain initialisation of a model that reads its keys by hand: the base ignores the
  // dictionary; such a model's constructor reads its keys with the typed getters.
  explicit KDMNetworkModelBase(const platform::Json& dictionary);
  virtual ~KDMNetworkModelBase() = default;
  KDMNetworkModelBase(const KDMNetworkModelBase&) = default;
  KDMNetworkModelBase& operator=(const KDMNetworkModelBase&) = default;

  // The model's field table; the base has no fields.
  virtual const ModelFields& fields() const;

  // Fills every listed field whose key the source dictionary holds (see ModelFields); a source
  // that is not a dictionary changes nothing.
  void reflectDataFromJsonObject(const platform::Json& source);
  // Every field that has a value: texts as texts, nested models and arrays of models as
  // dictionaries. A text that is none is left out.
  platform::Json dictionaryFromProperties() const;
  std::vector<std::string> propertyKeys() const;

  // One M per dictionary element of `array`, made plainly and filled by reflection, in order;
  // other elements are skipped; an empty array for anything that is not an array.
  template <class M>
  static std::vector<std::shared_ptr<M>> reflectObjectsWithArrayOfDictionaries(const platform::Json& array);
  // The same, each M made with its dictionary constructor (a model that reads keys by hand).
  template <class M>
  static std::vector<std::shared_ptr<M>> objectsWithArrayOfDictionaries(const platform::Json& array);
};

// ---- templates ----------------------------------------------------------------------------------

// A table is only ever applied to a model of the class that declared it or of one derived from
// it (a derived table starts from its parent's), so the cast needs no check at run time; the
// checked cast cost more than filling a short text.
template <class M>
M* ModelFields::as(KDMNetworkModelBase& model) {
  return static_cast<M*>(&model);
}

template <class M>
const M* ModelFields::as(const KDMNetworkModelBase& model) {
  return static_cast<const M*>(&model);
}

template <class E>
platform::Json ModelFields::dictionariesOf(const std::vector<std::shared_ptr<E>>& elements) {
  platform::Json array = platform::Json::array();
  for (const auto& element : elements)
    if (element) array.push_back(element->dictionaryFromProperties());
  return array;
}

template <class M>
ModelFields& ModelFields::text(std::string name, std::optional<std::string> M::*member) {
  add({std::move(name),
       [member](KDMNetworkModelBase& target, const platform::Json& value) {
         M* m = as<M>(target);
         if (value.is_string()) {
           m->*member = value.get_ref<const std::string&>();
         } else if (auto number = platform::numberText(value)) {
           m->*member = std::move(number);
         }
       },
       [member](const KDMNetworkModelBase& source) -> std::optional<platform::Json> {
         const M* m = as<M>(source);
         if (!(m->*member)) return std::nullopt;
         return platform::Json(*(m->*member));
       }});
  return *this;
}

template <class M, class N>
ModelFields& ModelFields::model(std::string name, std::shared_ptr<N> M::*member) {
  add({std::move(name),
       [member](KDMNetworkModelBase& target, const platform::Json& value) {
         M* m = as<M>(target);
         if (!value.is_object()) return;
         auto nested = std::make_shared<N>();
         nested->reflectDataFromJsonObject(value);
         m->*member = std::move(nested);
       },
       [member](const KDMNetworkModelBase& source) -> std::optional<platform::Json> {
         const M* m = as<M>(source);
         if (!(m->*member)) return std::nullopt;
         return (m->*member)->dictionaryFromProperties();
       }});
  return *this;
}

template <class M, class E>
ModelFields& ModelFields::models(std::string name, std::vector<std::shared_ptr<E>> M::*member) {
  return modelArray<M, E>(std::move(name), member);
}

template <class M, class E>
ModelFields& ModelFields::models(std::string name, std::optional<std::vector<std::shared_ptr<E>>> M::*member) {
  return modelArray<M, E>(std::move(name), member);
}

template <class M, class E, class A>
ModelFields& ModelFields::modelArray(std::string name, A M::*member) {
  add({std::move(name),
       [member](KDMNetworkModelBase& target, const platform::Json& value) {
         M* m = as<M>(target);
         if (!value.is_array()) return;
         m->*member = KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries<E>(value);
       },
       [member](const KDMNetworkModelBase& source) -> std::optional<platform::Json> {
         const M* m = as<M>(source);
         const std::vector<std::shared_ptr<E>>* elements = presentArray(m->*member);
         if (elements == nullptr) return std::nullopt;
         return dictionariesOf(*elements);
       }});
  return *this;
}

template <class M>
std::vector<std::shared_ptr<M>> KDMNetworkModelBase::reflectObjectsWithArrayOfDictionaries(
    const platform::Json& array) {
  std::vector<std::shared_ptr<M>> out;
  if (!array.is_array()) return out;
  for (const auto& element : array) {
    if (!element.is_object()) continue;
    auto model = std::make_shared<M>();
    model->reflectDataFromJsonObject(element);
    out.push_back(std::move(model));
  }
  return out;
}

template <class M>
std::vector<std::shared_ptr<M>> KDMNetworkModelBase::objectsWithArrayOfDictionaries(const platform::Json& array) {
  std::vector<std::shared_ptr<M>> out;
  if (!array.is_array()) return out;
  for (const auto& element : array)
    if (element.is_object()) out.push_back(std::make_shared<M>(element));
  return out;
}

}  // namespace app
