package android.view;

/**
 * The desktop JVM's stand-in for Android's View: the ad networks' factories return views and AdBase
 * places them, so the host contract's signatures name this class. On a phone the real one is used.
 */
public class View {
    private final String name;

    public View(String name) {
        this.name = name;
    }

    public String getName() {
        return name;
    }
}
