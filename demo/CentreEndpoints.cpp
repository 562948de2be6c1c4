#include "demo/CentreEndpoints.h"

#include <string>

namespace demo {

namespace {

void htmlPage(Server& server, const std::string& path, std::string body) {
  server.route("GET", "/m/HtmlPage/" + path, [body = std::move(body)](const Request&) {
    Response page = Response::text(body);
    page.contentType = "text/html; charset=utf-8";
    return page;
  });
}

}  // namespace

void installCentreEndpoints(Server& server) {
  htmlPage(server, "CommonProblems.html",
           "<html><head><title>常见问题</title></head><body>"
           "<h3>如何参加竞拍？</h3><p>缴纳保证金并获得竞拍资格后，即可在拍卖页对在拍车辆出价。</p>"
           "<h3>成交后如何提车？</h3><p>付清车款后，客户经理会与您约定交付时间和地点。</p>"
           "<h3>忘记密码怎么办？</h3><p>在登录页点击“忘记密码”，通过手机验证码重新设置。</p>"
           "</body></html>");
  htmlPage(server, "Condition.html",
           "<html><head><title>车况等级</title></head><body>"
           "<h3>A级</h3><p>车况优秀，无事故，外观内饰轻微使用痕迹。</p>"
           "<h3>B级</h3><p>车况良好，有少量钣金喷漆修复。</p>"
           "<h3>C级</h3><p>车况一般，有较多修复或更换部件。</p>"
           "<h3>D级</h3><p>有结构性损伤或水泡、火烧记录。</p>"
           "</body></html>");
  htmlPage(server, "About.html",
           "<html><head><title>关于我们</title></head><body>"
           "<p>二手车拍卖平台，为经销商提供在线竞拍、检测报告、交付和售后服务。</p>"
           "<p>客服电话：400-810-0000（每天9:00-18:00）</p>"
           "</body></html>");
}

}  // namespace demo
