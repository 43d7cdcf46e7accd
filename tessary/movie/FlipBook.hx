// main.swf, the flip-book movie of a published book. It reads setting.xml
// beside itself, then shows the pages Images/<n>.<ext> as spreads (the cover
// alone), turned by a click or a drag on a page or from the control bar.
// Only the pages of the spreads around the open one are held in memory.
//
// The page to open comes from the query parameter "page" that index.html
// hands on (main.swf?page=5). Each spread that comes to rest is announced by
// a trace line "pagora-flipbook: pages A,B" (reading order), each page image
// that has come in by "pagora-flipbook: image N" (a thumbnail: "thumbnail
// N"), the thumbnail strip by "thumbnails on|off", and a book that cannot be
// shown by "pagora-flipbook: message TEXT".

import flash.Lib;
import flash.accessibility.AccessibilityProperties;
import flash.display.Bitmap;
import flash.display.BitmapData;
import flash.display.Loader;
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageDisplayState;
import flash.display.StageScaleMode;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.events.SecurityErrorEvent;
import flash.events.TimerEvent;
import flash.geom.Matrix;
import flash.media.Sound;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFormat;
import flash.text.TextFormatAlign;
import flash.utils.Timer;

class FlipBook extends Sprite {
	static inline var TURN_MS = 600.0;
	static inline var BAR_HEIGHT = 36;
	static inline var STRIP_HEIGHT = 84;
	static inline var THUMB_HEIGHT = 64;
	static inline var LOGO_HEIGHT = 30;
	static inline var MARGIN = 12;
	static inline var DRAG_START_PX = 5;

	var base:String;
	var settings:BookSettings;
	var startPage = 1;

	// The open spread: spread s shows pages 2s and 2s+1 (page 0 and pages past
	// the end are none), so the cover is alone on spread 0.
	var spread = 0;
	var lastSpread = 0;

	// A turn under way: from one spread to another, the leaf lifting off the
	// side `side` (+1 right, -1 left), at progress 0..1 towards `target`.
	var turning = false;
	var turnFrom = 0;
	var turnTo = 0;
	var side = 1;
	var progress = 0.0;
	var target = 1.0;
	var lastTick = 0;

	// The mouse: pressed on a page, and dragging once it has moved far enough.
	var pressed = false;
	var dragging = false;
	var pressX = 0.0;

	var images = new Map<Int, BitmapData>();
	var missing = new Map<Int, Bool>();
	var loaders = new Map<Int, Loader>();

	var thumbsShown = false;
	var thumbs = new Map<Int, BitmapData>();
	var thumbMissing = new Map<Int, Bool>();
	var thumbLoaders = new Map<Int, Loader>();

	var autoTimer:Timer;

	// Layers, bottom to top.
	var background = new Shape();
	var book = new Sprite();
	var pagesLayer = new Sprite();
	var leafLayer = new Sprite();
	var strip = new Sprite();
	var bar = new Sprite();
	var logoField:TextField;
	var pageLabel:TextField;
	var autoButton:Sprite;
	var thumbsButton:Sprite;
	var credit:TextField;

	// Book geometry on the stage: the spine's x, the top, one page's size.
	var spineX = 0.0;
	var topY = 0.0;
	var pw = 0.0;
	var ph = 0.0;

	static function main() {
		haxe.Log.trace = function(v:Dynamic, ?infos:haxe.PosInfos) Lib.trace(Std.string(v));
		Lib.current.addChild(new FlipBook());
	}

	public function new() {
		super();
		if (stage != null)
			start();
		else
			addEventListener(Event.ADDED_TO_STAGE, function(_) start());
	}

	function start() {
		stage.scaleMode = StageScaleMode.NO_SCALE;
		stage.align = StageAlign.TOP_LEFT;
		var url = Lib.current.loaderInfo.url;
		var page:Dynamic = Reflect.field(Lib.current.loaderInfo.parameters, "page");
		base = folderOf(url);
		startPage = BookSettings.readInt(page == null ? null : Std.string(page), 1);
		var loader = new URLLoader();
		loader.addEventListener(Event.COMPLETE, function(_) settingsRead(Std.string(loader.data)));
		loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) showMessage("This book cannot be shown: its setting.xml is missing."));
		loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) showMessage("This book cannot be shown: its setting.xml may not be read."));
		try {
			loader.load(new URLRequest(base + "setting.xml"));
		} catch (e:Dynamic) {
			showMessage("This book cannot be shown: its setting.xml may not be read.");
		}
	}

	// The folder of the movie's address, with its "/" (query and fragment dropped).
	static function folderOf(url:String):String {
		if (url == null)
			return "";
		var end = url.length;
		for (mark in ["?", "#"]) {
			var at = url.indexOf(mark);
			if (at >= 0 && at < end)
				end = at;
		}
		var path = url.substr(0, end);
		var slash = Std.int(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")));
		return slash >= 0 ? path.substr(0, slash + 1) : "";
	}

	function showMessage(text:String) {
		while (numChildren > 0)
			removeChildAt(0);
		var field = label(text, 14, 0x333333);
		field.x = MARGIN;
		field.y = MARGIN;
		addChild(field);
		trace("pagora-flipbook: message " + text);
	}

	function settingsRead(text:String) {
		settings = BookSettings.parse(text);
		if (settings == null) {
			showMessage("This book cannot be shown: its setting.xml cannot be read.");
			return;
		}
		if (settings.pageCount == 0) {
			showMessage("This book has no pages.");
			return;
		}
		lastSpread = Std.int(settings.pageCount / 2);
		var first = startPage < 1 ? 1 : (startPage > settings.pageCount ? settings.pageCount : startPage);
		spread = Std.int(first / 2);

		addChild(background);
		addChild(book);
		book.addChild(pagesLayer);
		book.addChild(leafLayer);
		addChild(strip);
		addChild(bar);
		book.buttonMode = true;
		book.addEventListener(MouseEvent.MOUSE_DOWN, pagePressed);
		stage.addEventListener(MouseEvent.MOUSE_MOVE, mouseMoved);
		stage.addEventListener(MouseEvent.MOUSE_UP, mouseReleased);
		stage.addEventListener(KeyboardEvent.KEY_DOWN, keyPressed);
		stage.addEventListener(Event.RESIZE, function(_) layout());
		addEventListener(Event.ENTER_FRAME, tick);

		if (settings.logo != "") {
			logoField = label(settings.logo, 16, 0x222222);
			logoField.x = MARGIN;
			logoField.y = 5;
			var holder = new Sprite();
			holder.addChild(logoField);
			if (settings.logoUrl != "") {
				holder.buttonMode = true;
				holder.mouseChildren = false;
				holder.addEventListener(MouseEvent.CLICK, function(_) Lib.getURL(new URLRequest(settings.logoUrl), "_blank"));
			}
			addChild(holder);
		}
		if (settings.controlBar)
			buildBar();
		if (settings.bgSound != "")
			playMusic();
		#if pagora_free
		// The free viewer names what made the book.
		credit = label("Made with Pagora", 11, 0x666666);
		addChild(credit);
		#end
		layout();
		pagesSettled();
	}

	// ---- layout and drawing ----------------------------------------------

	function layout() {
		var w = stage.stageWidth;
		var h = stage.stageHeight;
		background.graphics.clear();
		if (settings.bgColor != null) {
			background.graphics.beginFill(settings.bgColor);
			background.graphics.drawRect(0, 0, w, h);
			background.graphics.endFill();
		}
		var top = settings.logo != "" ? LOGO_HEIGHT : MARGIN;
		var bottom:Float = h - MARGIN;
		if (settings.controlBar) {
			bottom = h - BAR_HEIGHT;
			layoutBar(w, h);
		}
		if (credit != null) {
			credit.x = w - credit.width - MARGIN;
			credit.y = bottom - credit.height;
			bottom -= credit.height;
		}
		strip.visible = thumbsShown;
		if (thumbsShown) {
			strip.y = bottom - STRIP_HEIGHT;
			bottom -= STRIP_HEIGHT;
		}
		var availW = w - 2 * MARGIN;
		var availH = bottom - top - MARGIN;
		var scale = Math.min(availW / (2 * settings.pageWidth), availH / settings.pageHeight);
		if (scale <= 0)
			scale = 0.01;
		pw = Math.floor(settings.pageWidth * scale);
		ph = Math.floor(settings.pageHeight * scale);
		spineX = Math.floor(w / 2);
		topY = top + Math.floor((availH - ph) / 2);
		render();
		if (thumbsShown)
			renderStrip();
	}

	// The page shown on a side (+1 right, -1 left) of a spread, 0 for none.
	function pageAt(s:Int, onSide:Int):Int {
		var leading = settings.rightToLeft ? 1 : -1; // the side of the lower page
		var page = onSide == leading ? 2 * s : 2 * s + 1;
		return page >= 1 && page <= settings.pageCount ? page : 0;
	}

	// The side a forward turn lifts the leaf from.
	function forwardSide():Int {
		return settings.rightToLeft ? -1 : 1;
	}

	function render() {
		var g = pagesLayer.graphics;
		g.clear();
		while (pagesLayer.numChildren > 0)
			pagesLayer.removeChildAt(0);
		var lg = leafLayer.graphics;
		lg.clear();
		while (leafLayer.numChildren > 0)
			leafLayer.removeChildAt(0);
		if (!turning) {
			drawPage(pagesLayer, pageAt(spread, -1), -1, pw);
			drawPage(pagesLayer, pageAt(spread, 1), 1, pw);
			return;
		}
		drawPage(pagesLayer, pageAt(turnFrom, -side), -side, pw);
		drawPage(pagesLayer, pageAt(turnTo, side), side, pw);
		// The leaf narrows towards the spine, then opens on the other side.
		if (progress < 0.5) {
			var width = pw * (1 - 2 * progress);
			drawPage(leafLayer, pageAt(turnFrom, side), side, width);
			shade(leafLayer, side, width, progress * 0.6);
		} else {
			var width = pw * (2 * progress - 1);
			drawPage(leafLayer, pageAt(turnTo, -side), -side, width);
			shade(leafLayer, -side, width, (1 - progress) * 0.6);
		}
	}

	// Draws page `page` (0: nothing) on `onSide` of the spine, `width` wide.
	function drawPage(layer:Sprite, page:Int, onSide:Int, width:Float) {
		if (page == 0 || width < 1)
			return;
		var x = onSide > 0 ? spineX : spineX - width;
		var g = layer.graphics;
		var image = images.get(page);
		if (image != null) {
			var m = new Matrix();
			m.scale(width / image.width, ph / image.height);
			m.translate(x, topY);
			g.beginBitmapFill(image, m, false, true);
		} else {
			g.beginFill(settings.pageColor);
		}
		g.lineStyle(1, 0xB0B0B0);
		g.drawRect(x, topY, width, ph);
		g.endFill();
		g.lineStyle();
		if (image == null && missing.exists(page) && width > 24) {
			var number = label(Std.string(page), Std.int(Math.max(10, Math.min(ph / 6, width / 3))), 0x999999);
			number.x = x + (width - number.width) / 2;
			number.y = topY + (ph - number.height) / 2;
			layer.addChild(number);
		}
	}

	function shade(layer:Sprite, onSide:Int, width:Float, alpha:Float) {
		if (width < 1)
			return;
		var x = onSide > 0 ? spineX : spineX - width;
		layer.graphics.beginFill(0x000000, alpha);
		layer.graphics.drawRect(x, topY, width, ph);
		layer.graphics.endFill();
	}

	// ---- turning ------------------------------------------------------------

	function pagePressed(e:MouseEvent) {
		if (turning)
			return;
		var onSide = e.stageX >= spineX ? 1 : -1;
		if (pageAt(spread, onSide) == 0)
			return;
		var to = onSide == forwardSide() ? spread + 1 : spread - 1;
		if (to < 0 || to > lastSpread)
			return;
		beginTurn(to, onSide);
		pressed = true;
		dragging = false;
		pressX = e.stageX;
		target = 0;
	}

	function mouseMoved(e:MouseEvent) {
		if (!pressed)
			return;
		var moved = (pressX - e.stageX) * side;
		if (!dragging && Math.abs(moved) >= DRAG_START_PX)
			dragging = true;
		if (dragging) {
			progress = Math.max(0, Math.min(1, moved / (2 * pw)));
			render();
		}
	}

	function mouseReleased(_) {
		if (!pressed)
			return;
		pressed = false;
		// A click turns the page; a drag turns it once past a third of the way.
		target = (!dragging || progress > 0.33) ? 1 : 0;
		lastTick = Lib.getTimer();
	}

	function beginTurn(to:Int, fromSide:Int) {
		turning = true;
		turnFrom = spread;
		turnTo = to;
		side = fromSide;
		progress = 0;
		target = 1;
		lastTick = Lib.getTimer();
		loadAround();
		render();
	}

	// Turns to the spread holding page, animated.
	function goToPage(page:Int) {
		if (turning)
			return;
		var p = page < 1 ? 1 : (page > settings.pageCount ? settings.pageCount : page);
		var to = Std.int(p / 2);
		if (to == spread)
			return;
		beginTurn(to, to > spread ? forwardSide() : -forwardSide());
	}

	function tick(_) {
		if (!turning || pressed)
			return;
		var now = Lib.getTimer();
		var step = (now - lastTick) / TURN_MS;
		lastTick = now;
		if (step <= 0)
			return;
		progress = target > progress ? Math.min(target, progress + step) : Math.max(target, progress - step);
		if (progress == target) {
			turning = false;
			if (target == 1)
				spread = turnTo;
			pagesSettled();
		}
		render();
	}

	function pagesSettled() {
		loadAround();
		render();
		updateLabel();
		if (thumbsShown)
			renderStrip();
		var shown = [];
		for (p in [2 * spread, 2 * spread + 1])
			if (p >= 1 && p <= settings.pageCount)
				shown.push(p);
		trace("pagora-flipbook: pages " + shown.join(","));
	}

	function keyPressed(e:KeyboardEvent) {
		switch (e.keyCode) {
			case 39: // right arrow turns the right-hand page
				sideAction(1);
			case 37:
				sideAction(-1);
			case 36:
				goToPage(1);
			case 35:
				goToPage(settings.pageCount);
			case 84: // T shows and hides the thumbnails
				if (settings.thumbnails)
					toggleThumbs();
			default:
		}
	}

	function sideAction(onSide:Int) {
		if (onSide == forwardSide())
			next();
		else
			previous();
	}

	function next() {
		if (!turning && spread < lastSpread)
			beginTurn(spread + 1, forwardSide());
	}

	function previous() {
		if (!turning && spread > 0)
			beginTurn(spread - 1, -forwardSide());
	}

	// ---- page images --------------------------------------------------------

	function pageUrl(page:Int):String {
		return base + StringTools.urlEncode(settings.pageDir) + "/" + page + "." + settings.fileExt;
	}

	function thumbUrl(page:Int):String {
		return base + StringTools.urlEncode(settings.pageDir) + "/thumbs/" + page + "." + settings.fileExt;
	}

	// Loads the pages of the spreads next to the open one (and to the one a
	// turn goes to) and lets go of every other page.
	function loadAround() {
		var wanted = new Map<Int, Bool>();
		var centres = turning ? [spread, turnTo] : [spread];
		for (c in centres)
			for (s in c - 1...c + 2)
				for (p in [2 * s, 2 * s + 1])
					if (p >= 1 && p <= settings.pageCount)
						wanted.set(p, true);
		for (p in [for (k in images.keys()) k])
			if (!wanted.exists(p)) {
				images.get(p).dispose();
				images.remove(p);
			}
		for (p in [for (k in loaders.keys()) k])
			if (!wanted.exists(p)) {
				try
					loaders.get(p).close()
				catch (e:Dynamic) {}
				loaders.remove(p);
			}
		for (p in [for (k in missing.keys()) k])
			if (!wanted.exists(p))
				missing.remove(p);
		// The open spread first, then its neighbours.
		var order = [for (p in wanted.keys()) p];
		var here = 2 * spread;
		order.sort(function(a, b) return Std.int(Math.abs(a - here) - Math.abs(b - here)));
		for (p in order)
			if (!images.exists(p) && !missing.exists(p) && !loaders.exists(p))
				loadPage(p);
	}

	function loadPage(page:Int) {
		var loader = new Loader();
		loaders.set(page, loader);
		var done = function() {
			return loaders.get(page) == loader;
		};
		loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(_) {
			if (!done())
				return;
			loaders.remove(page);
			var bitmap = Std.downcast(loader.content, Bitmap);
			if (bitmap != null && bitmap.bitmapData != null) {
				images.set(page, bitmap.bitmapData);
				trace("pagora-flipbook: image " + page);
			} else {
				missing.set(page, true);
			}
			render();
		});
		loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) {
			if (!done())
				return;
			loaders.remove(page);
			missing.set(page, true);
			render();
		});
		try {
			loader.load(new URLRequest(pageUrl(page)));
		} catch (e:Dynamic) {
			loaders.remove(page);
			missing.set(page, true);
		}
	}

	// ---- thumbnails -------------------------------------------------------

	function renderStrip() {
		while (strip.numChildren > 0)
			strip.removeChildAt(0);
		var w = stage.stageWidth;
		strip.graphics.clear();
		strip.graphics.beginFill(0x000000, 0.08);
		strip.graphics.drawRect(0, 0, w, STRIP_HEIGHT);
		strip.graphics.endFill();
		var tw = Math.max(8, Math.round(THUMB_HEIGHT * settings.pageWidth / settings.pageHeight));
		if (tw > 3 * THUMB_HEIGHT)
			tw = 3 * THUMB_HEIGHT;
		var count = Std.int(Math.max(1, Math.min(settings.pageCount, Math.floor((w - 2 * MARGIN) / (tw + 6)))));
		var first = Std.int(Math.max(1, Math.min(2 * spread - Std.int(count / 2), settings.pageCount - count + 1)));
		var x0 = Math.floor((w - count * (tw + 6) + 6) / 2);
		var wanted = new Map<Int, Bool>();
		for (i in 0...count) {
			var page = first + i;
			wanted.set(page, true);
			var slot = settings.rightToLeft ? count - 1 - i : i;
			var item = new Sprite();
			item.x = x0 + slot * (tw + 6);
			item.y = (STRIP_HEIGHT - THUMB_HEIGHT) / 2;
			var g = item.graphics;
			var image = thumbs.get(page);
			if (image != null) {
				var m = new Matrix();
				m.scale(tw / image.width, THUMB_HEIGHT / image.height);
				g.beginBitmapFill(image, m, false, true);
			} else {
				g.beginFill(settings.pageColor);
			}
			var open = page == 2 * spread || page == 2 * spread + 1;
			g.lineStyle(open ? 3 : 1, open ? 0x3366CC : 0xB0B0B0);
			g.drawRect(0, 0, tw, THUMB_HEIGHT);
			g.endFill();
			var number = label(Std.string(page), 10, 0x555555);
			number.x = (tw - number.width) / 2;
			number.y = THUMB_HEIGHT - number.height;
			number.background = true;
			number.backgroundColor = 0xFFFFFF;
			item.addChild(number);
			item.buttonMode = true;
			item.mouseChildren = false;
			nameIt(item, "Page " + page);
			item.addEventListener(MouseEvent.CLICK, function(_) goToPage(page));
			strip.addChild(item);
			if (!thumbs.exists(page) && !thumbMissing.exists(page) && !thumbLoaders.exists(page))
				loadThumb(page, Std.int(tw));
		}
		for (p in [for (k in thumbs.keys()) k])
			if (!wanted.exists(p)) {
				thumbs.get(p).dispose();
				thumbs.remove(p);
			}
		for (p in [for (k in thumbLoaders.keys()) k])
			if (!wanted.exists(p)) {
				try
					thumbLoaders.get(p).close()
				catch (e:Dynamic) {}
				thumbLoaders.remove(p);
			}
	}

	// A thumbnail keeps a small copy of its page, never the page itself. It is
	// made from the small image a publish writes to <pagedir>/thumbs/, or from
	// the page image where there is none.
	function loadThumb(page:Int, tw:Int, small = true) {
		var loader = new Loader();
		thumbLoaders.set(page, loader);
		loader.contentLoaderInfo.addEventListener(Event.COMPLETE, function(_) {
			if (thumbLoaders.get(page) != loader)
				return;
			thumbLoaders.remove(page);
			var bitmap = Std.downcast(loader.content, Bitmap);
			if (bitmap == null || bitmap.bitmapData == null) {
				thumbMissing.set(page, true);
				return;
			}
			var copy = shrink(bitmap.bitmapData, tw, THUMB_HEIGHT);
			bitmap.bitmapData.dispose();
			thumbs.set(page, copy);
			trace("pagora-flipbook: thumbnail " + page);
			if (thumbsShown)
				renderStrip();
		});
		loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) {
			if (thumbLoaders.get(page) != loader)
				return;
			thumbLoaders.remove(page);
			if (small)
				loadThumb(page, tw, false);
			else
				thumbMissing.set(page, true);
		});
		try {
			loader.load(new URLRequest(small ? thumbUrl(page) : pageUrl(page)));
		} catch (e:Dynamic) {
			thumbLoaders.remove(page);
			thumbMissing.set(page, true);
		}
	}

	// A small copy of source, each pixel the mean of four samples of its area.
	// Drawn by hand: not every player's renderer can draw into a BitmapData.
	static function shrink(source:BitmapData, w:Int, h:Int):BitmapData {
		var small = new BitmapData(w, h, false, 0xFFFFFF);
		var sx = source.width / w;
		var sy = source.height / h;
		small.lock();
		for (y in 0...h) {
			for (x in 0...w) {
				var r = 0, g = 0, b = 0;
				for (k in 0...4) {
					var c = source.getPixel(Std.int((x + 0.25 + 0.5 * (k & 1)) * sx), Std.int((y + 0.25 + 0.5 * (k >> 1)) * sy));
					r += (c >> 16) & 0xFF;
					g += (c >> 8) & 0xFF;
					b += c & 0xFF;
				}
				small.setPixel(x, y, ((r >> 2) << 16) | ((g >> 2) << 8) | (b >> 2));
			}
		}
		small.unlock();
		return small;
	}

	function toggleThumbs() {
		thumbsShown = !thumbsShown;
		if (!thumbsShown) {
			for (t in thumbs)
				t.dispose();
			thumbs = new Map();
			thumbMissing = new Map();
			for (l in thumbLoaders)
				try
					l.close()
				catch (e:Dynamic) {}
			thumbLoaders = new Map();
		}
		setPressed(thumbsButton, thumbsShown);
		layout();
		trace("pagora-flipbook: thumbnails " + (thumbsShown ? "on" : "off"));
	}

	// ---- control bar ------------------------------------------------------

	function buildBar() {
		var rtl = settings.rightToLeft;
		var moves:Array<{text:String, name:String, action:Void->Void}> = [
			{text: rtl ? ">|" : "|<", name: "First page", action: function() goToPage(1)},
			{text: rtl ? ">" : "<", name: "Previous page", action: previous},
			{text: "", name: "", action: null},
			{text: rtl ? "<" : ">", name: "Next page", action: next},
			{text: rtl ? "|<" : ">|", name: "Last page", action: function() goToPage(settings.pageCount)},
		];
		if (rtl)
			moves.reverse();
		for (m in moves) {
			if (m.action == null) {
				pageLabel = label("", 13, 0x222222);
				pageLabel.name = "pageLabel";
				bar.addChild(pageLabel);
			} else {
				bar.addChild(button(m.text, m.name, m.action));
			}
		}
		if (settings.thumbnails) {
			thumbsButton = button("Thumbnails", "Thumbnails", toggleThumbs);
			bar.addChild(thumbsButton);
		}
		if (settings.autoFlipSpeed > 0) {
			autoButton = button("Auto flip", "Auto flip", toggleAutoFlip);
			bar.addChild(autoButton);
		}
		if (settings.fullScreenButton)
			bar.addChild(button("Full screen", "Full screen", toggleFullScreen));
	}

	function layoutBar(w:Int, h:Int) {
		bar.y = h - BAR_HEIGHT;
		bar.graphics.clear();
		bar.graphics.beginFill(0xF2F2F2);
		bar.graphics.drawRect(0, 0, w, BAR_HEIGHT);
		bar.graphics.endFill();
		var total = 0.0;
		for (i in 0...bar.numChildren)
			total += bar.getChildAt(i).width + 8;
		var x = Math.max(MARGIN, Math.floor((w - total) / 2));
		for (i in 0...bar.numChildren) {
			var child = bar.getChildAt(i);
			child.x = x;
			child.y = Math.floor((BAR_HEIGHT - child.height) / 2);
			x += child.width + 8;
		}
	}

	function updateLabel() {
		if (pageLabel == null)
			return;
		var shown = [];
		for (p in [2 * spread, 2 * spread + 1])
			if (p >= 1 && p <= settings.pageCount)
				shown.push(p);
		pageLabel.text = shown.join("-") + " / " + settings.pageCount;
		layoutBar(stage.stageWidth, stage.stageHeight);
	}

	function button(text:String, accessibleName:String, action:Void->Void):Sprite {
		var b = new Sprite();
		var field = label(text, 13, 0x222222);
		field.x = 8;
		field.y = 3;
		b.addChild(field);
		b.graphics.beginFill(0xFFFFFF);
		b.graphics.lineStyle(1, 0xA0A0A0);
		b.graphics.drawRoundRect(0, 0, field.width + 16, field.height + 6, 6, 6);
		b.graphics.endFill();
		b.buttonMode = true;
		b.mouseChildren = false;
		nameIt(b, accessibleName);
		b.addEventListener(MouseEvent.CLICK, function(_) action());
		return b;
	}

	function setPressed(b:Sprite, on:Bool) {
		if (b != null)
			b.alpha = on ? 0.6 : 1;
	}

	function nameIt(target:Sprite, text:String) {
		target.name = text;
		var a = new AccessibilityProperties();
		a.name = text;
		target.accessibilityProperties = a;
	}

	function toggleAutoFlip() {
		if (autoTimer != null) {
			autoTimer.stop();
			autoTimer = null;
			setPressed(autoButton, false);
			return;
		}
		autoTimer = new Timer(settings.autoFlipSpeed * 1000);
		autoTimer.addEventListener(TimerEvent.TIMER, function(_) {
			if (spread >= lastSpread && !turning) {
				toggleAutoFlip();
				return;
			}
			next();
		});
		autoTimer.start();
		setPressed(autoButton, true);
	}

	function toggleFullScreen() {
		try {
			stage.displayState = stage.displayState == StageDisplayState.NORMAL ? StageDisplayState.FULL_SCREEN : StageDisplayState.NORMAL;
		} catch (e:Dynamic) {}
	}

	// ---- music ------------------------------------------------------------

	// The publish copies the music beside the book under its own name; it
	// plays in a loop for as long as the book is open.
	function playMusic() {
		var sound = new Sound();
		sound.addEventListener(IOErrorEvent.IO_ERROR, function(_) {});
		sound.addEventListener(Event.COMPLETE, function(_) {});
		try {
			sound.load(new URLRequest(base + StringTools.urlEncode(settings.bgSound)));
			sound.play(0, 0x7FFFFFFF);
		} catch (e:Dynamic) {}
	}

	// ---- text ---------------------------------------------------------------

	static function label(text:String, size:Int, colour:Int):TextField {
		var field = new TextField();
		field.defaultTextFormat = new TextFormat("_sans", size, colour);
		field.autoSize = TextFieldAutoSize.LEFT;
		field.selectable = false;
		field.mouseEnabled = false;
		field.text = text;
		return field;
	}
}
