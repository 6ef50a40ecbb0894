// What the demo service's pages share: the channel to the plug-in's bridges, the address's
// values, and small helpers that build the page from text (never from markup).
var Kiv = (function () {
  'use strict';

  // The bridges the page may reach, or null: a page the plug-in does not serve gets no channel.
  function connect(ready) {
    if (typeof qt === 'undefined' || !qt.webChannelTransport || typeof QWebChannel === 'undefined') {
      ready(null);
      return;
    }
    new QWebChannel(qt.webChannelTransport, function (channel) { ready(channel.objects); });
  }

  function param(name, from) {
    var query = from === undefined ? location.search : from;
    return new URLSearchParams(query).get(name) || '';
  }

  // An element with its attributes (on... are handlers, text its text) and children.
  function el(tag, attributes, children) {
    var node = document.createElement(tag);
    Object.keys(attributes || {}).forEach(function (key) {
      var value = attributes[key];
      if (key === 'text') node.textContent = value;
      else if (key.indexOf('on') === 0) node.addEventListener(key.substring(2), value);
      else node.setAttribute(key, value);
    });
    (children || []).forEach(function (child) { if (child) node.appendChild(child); });
    return node;
  }

  function tip(text) {
    var toast = el('div', {'class': 'toast', text: text});
    document.body.appendChild(toast);
    setTimeout(function () { toast.remove(); }, 2500);
  }

  function parse(text, fallback) {
    try { return JSON.parse(text); } catch (e) { return fallback; }
  }

  // The address of another page of the service, under the web base this page is under.
  function servicePage(path) {
    var at = location.pathname.search(/\/(client|lms)\//);
    return location.origin + (at >= 0 ? location.pathname.substring(0, at) : '') + path;
  }

  return {connect: connect, param: param, el: el, tip: tip, parse: parse, servicePage: servicePage};
})();
