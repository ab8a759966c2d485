#include "combat/Modifier.h"

double Modifier::Apply(double baseValue) const {
  switch (type) {
    case Type::Add:
      return baseValue + value;
    case Type::Mul:
      return baseValue * value;
    case Type::Per:
      return baseValue + baseValue * value;
  }
  return baseValue;  // a number outside the enum (bad data) leaves the value alone
}

void Modifier::Describe(Fields& f) {
  f("weight", weight);
  f("type", type);
  f("value", value);
}
