/*
 * Builds the grade table anew on each call from text written in place, so the caller owns the
 * result and may change it freely. A small helper turns the lines of one grade into the single
 * string the model holds.
 */
#include "cardetail/VechicleConditionRankModelManger.h"

#include <initializer_list>
#include <string>

namespace app {

namespace {

VechicleConditionRankModel grade(const char* name, std::initializer_list<const char*> lines) {
  std::string content;
  for (const char* line : lines) {
    // The break goes before a line and not after it, so two lines "a" and "b" give "a", a break
    // and "b" with nothing trailing.
    if (!content.empty()) content += "\n";
    content += line;
  }
  return {name, content};
}

}  // namespace

std::vector<std::vector<VechicleConditionRankModel>> VechicleConditionRankModelManger::getMangedVechicleConditionRankData() {
  return {
      {
          grade("A级", {"1、车身及骨架（不含保险杠）没有碰撞痕迹", "2、发动机、变速箱无异常"}),
          grade("B级", {"1、前后盖或车门、底边有碰撞修复或更换痕迹", "2、发动机、变速箱功能正常，有轻微异响或抖动"}),
          grade("C级", {"1、水箱框架、后围板、后翼子板有碰撞修复或更换痕迹", "2、发动机有明显异响或变速箱有顿挫闯档"}),
          grade("D级", {"1、梁架、内板、柱、防火墙、底板有碰撞或切割痕迹", "2、车辆泡水痕迹、火烧痕迹",
                        "3、发动机杂乱异响或严重烧机油，变速箱不走车或严重闯档"}),
      },
      {
          grade("++级", {"1、车身无明显伤痕，漆面状况良好", "2、内饰干净整洁，电器设备及仪表功能正常"}),
          grade("+级", {"1、车身有细小伤痕，漆面状况良好", "2、内饰为正常使用痕迹、有轻微污渍和磨损，主要电器设备功能正常"}),
          grade("-级", {"1、车身有明显漆面伤痕或色差龟裂，需喷漆修复", "2、内饰有不易去除的污渍或磨损，部分电器设备功能需修理"}),
          grade("--级", {"1、车身有多处漆面伤痕，需钣金修复", "2、内饰大面积污损或部件缺失破损，多种电器功能失效需更换"}),
      },
  };
}

}  // namespace app
