// The book as setting.xml describes it, read the way the publisher writes it.
// Elements the movie does not know are passed over; a value that cannot be
// used falls back to what a publish would have written.
class BookSettings {
	public var pageWidth = 800;
	public var pageHeight = 600;
	public var pageCount = 0;
	public var pageDir = "Images";
	public var fileExt = "jpg";
	public var logo = "";
	public var logoUrl = "";
	public var bgSound = "";
	public var rightToLeft = false;
	public var thumbnails = true;
	public var controlBar = true;
	public var fullScreenButton = true;
	public var autoFlipSpeed = 10;
	public var bgColor:Null<Int> = null;
	public var pageColor = 0xFFFFFF;

	public function new() {}

	// The settings in text, or null when it is no XML document with a root.
	public static function parse(text:String):BookSettings {
		var root:Xml = null;
		try {
			root = Xml.parse(text).firstElement();
		} catch (e:Dynamic) {
			return null;
		}
		if (root == null)
			return null;
		var values = new Map<String, String>();
		for (e in root.elements()) {
			if (!values.exists(e.nodeName))
				values.set(e.nodeName, innerText(e));
		}
		var s = new BookSettings();
		s.pageWidth = readInt(values.get("pagewidth"), s.pageWidth);
		s.pageHeight = readInt(values.get("pageheight"), s.pageHeight);
		if (s.pageWidth <= 0 || s.pageHeight <= 0 || s.pageWidth > 100000 || s.pageHeight > 100000) {
			s.pageWidth = 800;
			s.pageHeight = 600;
		}
		s.pageCount = clamp(readInt(values.get("pagecount"), 0), 0, 100000);
		s.pageDir = lastName(values.get("pagedir"), "Images");
		var ext = trim(values.get("fileext"));
		if (ext != null && ~/^[A-Za-z0-9]{1,10}$/.match(ext))
			s.fileExt = ext;
		s.logo = trim(values.get("logo"));
		if (s.logo == null || s.logo == "[null]")
			s.logo = "";
		s.logoUrl = trim(values.get("logourl"));
		if (s.logoUrl == null || !~/^https?:\/\//i.match(s.logoUrl))
			s.logoUrl = "";
		s.bgSound = lastName(values.get("bgsound"), "");
		s.rightToLeft = readInt(values.get("righttoleft"), 0) != 0;
		s.thumbnails = readInt(values.get("thumbnails"), 1) != 0;
		s.controlBar = readInt(values.get("controlbar"), 1) != 0;
		s.fullScreenButton = readInt(values.get("fullscreenbutton"), 1) != 0;
		s.autoFlipSpeed = clamp(readInt(values.get("autoflipspeed"), 10), 0, 3600);
		s.bgColor = readColour(values.get("bgcolor"));
		var page = readColour(values.get("pagecolor"));
		if (page != null)
			s.pageColor = page;
		return s;
	}

	static function innerText(e:Xml):String {
		var text = new StringBuf();
		for (child in e) {
			if (child.nodeType == Xml.PCData || child.nodeType == Xml.CData)
				text.add(child.nodeValue);
		}
		return text.toString();
	}

	static function trim(text:String):String {
		return text == null ? null : StringTools.trim(text);
	}

	static function clamp(v:Int, lo:Int, hi:Int):Int {
		return v < lo ? lo : (v > hi ? hi : v);
	}

	// Leading blanks skipped, an optional sign, digits up to the first other
	// character; no digits give 0; an absent element gives the fallback.
	public static function readInt(text:String, fallback:Int):Int {
		if (text == null)
			return fallback;
		var t = StringTools.ltrim(text);
		var i = 0;
		var negative = false;
		if (i < t.length && (t.charAt(i) == "-" || t.charAt(i) == "+")) {
			negative = t.charAt(i) == "-";
			i++;
		}
		var value = 0.0;
		while (i < t.length) {
			var c = t.charCodeAt(i);
			if (c < 48 || c > 57)
				break;
			value = value * 10 + (c - 48);
			if (value > 2147483647)
				value = 2147483647;
			i++;
		}
		var n = Std.int(value);
		return negative ? -n : n;
	}

	// "#rrggbb", "0xrrggbb" or a decimal number; null when it is none of them.
	public static function readColour(text:String):Null<Int> {
		var t = trim(text);
		if (t == null || t == "")
			return null;
		var hex = ~/^(#|0x)([0-9a-fA-F]{6})$/i;
		if (hex.match(t))
			return Std.parseInt("0x" + hex.matched(2));
		if (~/^[0-9]{1,8}$/.match(t))
			return Std.parseInt(t) & 0xFFFFFF;
		return null;
	}

	// The last name of a path written with either separator, so a crafted
	// value cannot lead outside the book's folder.
	static function lastName(text:String, fallback:String):String {
		if (text == null)
			return fallback;
		var parts = ~/[\\\/]+/g.split(StringTools.trim(text));
		var name = parts[parts.length - 1];
		return (name == "" || name == "." || name == "..") ? fallback : name;
	}
}
