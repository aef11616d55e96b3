// The start-up floor for "the sign-in form settled on screen": one GTK window of the host's size with
// one web view showing a static sign-in form from a custom scheme, and nothing else. It runs until it
// is stopped.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "bare_window.hpp"

namespace {

// The same page answers every request, whatever path is asked for. Its length is taken with strlen
// at each call, so the text must never hold an embedded NUL byte.
const char* kFormPage = R"HTML(<!doctype html>
<html lang="zh-CN"><head><meta charset="UTF-8"><title>Orvane Monetization</title>
<style>
  html, body { margin: 0; height: 100%; background: #14181D; color: #E7EBEF;
               font-family: 'SF Pro Text', -apple-system, 'PingFang SC', 'Microsoft YaHei', sans-serif; }
  main { min-height: 100%; display: flex; align-items: center; justify-content: center; }
  form { width: 26rem; padding: 32px; border-radius: 16px; background: rgba(255,255,255,0.06);
         border: 1px solid rgba(255,255,255,0.12); }
  h1 { font-size: 22px; margin: 0 0 4px; text-align: center; }
  p { margin: 0 0 20px; text-align: center; color: #A3AFBA; font-size: 13px; }
  label { display: block; font-size: 13px; margin: 12px 0 6px; }
  input { width: 100%; box-sizing: border-box; padding: 10px 12px; border-radius: 10px; color: #E7EBEF;
          background: rgba(255,255,255,0.08); border: 1px solid rgba(255,255,255,0.16); font-size: 14px; }
  button { width: 100%; margin-top: 20px; padding: 11px; border: 0; border-radius: 10px; background: #75602F;
           color: #FFFFFF; font-size: 15px; }
</style></head>
<body><main><form>
  <h1>Orvane Monetization</h1><p>广告变现运营平台</p>
  <label>公司名称<input name="company" placeholder="请输入公司名称"></label>
  <label>用户名<input name="username" placeholder="请输入用户名"></label>
  <label>密码<input name="password" type="password" placeholder="请输入密码"></label>
  <button type="button">登录</button>
</form></main></body></html>
)HTML";

// The memory stream wraps the static text with a null destroy function, so nothing is copied or
// freed. This works because kFormPage lives for the whole program.
void serve(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream =
        g_memory_input_stream_new_from_data(kFormPage, static_cast<gssize>(std::strlen(kFormPage)), nullptr);
    // The length given is the byte count from strlen, which matches what the stream yields; the
    // page holds multibyte UTF-8 text, so a character count would be too small.
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(std::strlen(kFormPage)),
                                     "text/html");
    // Drops this function's reference to the stream; the request finish keeps its own.
    g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    // Registers the scheme on the default context after gtk_init and before the view exists, so
    // the view built on that context can load the orvane URI below.
    WebKitWebContext* context = app_scheme_context(serve);

    GtkWidget* window =
        show_bare_window(webkit_web_view_new_with_context(context), "orvane://localhost/form.html");
    // With no other way out, the program runs until its window is destroyed or it is killed.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return 0;
}
